#pragma once

// Timer lengths of the instrument link, in milliseconds. The defaults are those of the
// application; tests shorten them.
struct DeviceTiming {
    // First port search after construction.
    int firstSearchMs = 1000;
    // Next search after a failed one.
    int retrySearchMs = 10000;
    // How long a port has to answer the identification command "CP" before the search moves on.
    int identifyWaitMs = 1500;
    // Whole read call and whole write call on the adopted port.
    int readTimeoutMs = 500;
    int writeTimeoutMs = 500;
    // A blocked read wakes at least this often to test the stop flag.
    int readSliceMs = 100;
};
