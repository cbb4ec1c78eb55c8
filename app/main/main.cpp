#include "logger.h"
#include "mainwindow.h"
#include "portenumerator.h"
#include "quitsignals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace
{

// "--ports=LIST" or "--ports LIST": the instrument is searched on these ports only (comma
// separated; "none" for no port), as with the environment variable ZONDARIS_PORTS.
void takePortListOption(int argc, char** argv)
{
    static const char option[] = "--ports";
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, option, sizeof option - 1) != 0)
            continue;
        const char* rest = arg + sizeof option - 1;
        if (*rest == '=')
            qputenv(kPortListVariable, QByteArray(rest + 1));
        else if (*rest == '\0' && i + 1 < argc)
            qputenv(kPortListVariable, QByteArray(argv[i + 1]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    takePortListOption(argc, argv);
#ifndef QT_DEBUG
    // A release build keeps the developer's diagnostics off stderr (QT_LOGGING_RULES can bring
    // them back); warnings and errors still go there.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
#endif
    auto app = std::make_unique<QApplication>(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    quitOnTerminationSignals();

    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app->installTranslator(translator.get());

    auto window = std::make_unique<MainWindow>();
    window->showMaximized();
    const int rc = app->exec();

    window.reset();
    translator.reset();
    app.reset();
    return rc;
}
