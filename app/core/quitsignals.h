#pragma once

// Ends the application as a normal quit when the session asks it to end (SIGTERM, as at logout,
// or SIGINT from a terminal): the event loop returns, the main window is destroyed and the log
// gets its "End programm" line. Call once, after the application object exists.
void quitOnTerminationSignals();
