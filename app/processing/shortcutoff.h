#pragma once

// Short-wave cut-off λs of the roughness filter for a cut-off λc (µm): 2.6666666666666665 for
// exactly 80, 2.5 for exactly 250, λc / 300 otherwise.
double roughnessShortCutoff(double cutoff);

// Upper limit of the waviness band for a cut-off λc: 2·λc, computed as (2·λc − λs) + λs.
double wavinessShortCutoff(double cutoff);
