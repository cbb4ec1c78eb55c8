/*
 * Starts the Qt application with a Russian default locale and a quit on SIGTERM or SIGINT. It
 * loads Qt's Russian translations when they are found, shows the maximized main window and runs
 * the event loop.
 */
#include "logger.h"
#include "quitsignals.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

int main(int argc, char** argv)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    quitOnTerminationSignals();

    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app->installTranslator(translator.get());

    auto window = std::make_unique<MainWindow>();
    window->showMaximized();
    const int rc = app->exec();

    // Torn down in reverse order while the application object still exists.
    window.reset();
    translator.reset();
    app.reset();
    return rc;
}
