#pragma once

// The whole numeric library (without the plot-type overloads, see plot/algos_plot.h).
#include "cutoff.h"
#include "filters.h"
#include "geometry.h"
#include "intersections.h"
#include "lsq.h"
#include "parameters.h"
#include "polynomialregression.h"
#include "rms.h"
#include "threadsteps.h"
#include "tracedata.h"
