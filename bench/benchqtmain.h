#pragma once

// The main() of a benchmark program that needs widgets: an offscreen QApplication around the
// Google Benchmark run. Include it once, at the end of the program's .cpp.

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
