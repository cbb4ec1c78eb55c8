#pragma once

namespace Algos
{

// Standards of the cut-off choice (the settings' standartisation_value).
enum E_STANDARD { ST_GOST_2789_73 = 0, ST_ISO_4288 = 1 };

// The standard roughness cut-off (µm: 80, 250, 800, 2500 or 8000) for an Ra value (µm) by the
// table of the given standard (0 "ГОСТ 2789-73", 1 "ISO 4288"); 0 for any other standard.
// Bounds are strict, so an Ra on a bound gets the next larger cut-off; NaN gives 8000.
int standardCutoff(double Ra, int standard);
// The same with the standard read from the settings at every call.
int standardCutoff(double Ra);

} // namespace Algos
