#pragma once

// Registers the application's icon resources (":/icons/icons/<name>.png"). The icons live in a
// static library, so every window that shows them calls this once before loading one.
void initAppIcons();
