/*
 * Makes the icon resources built into a static library loadable through Qt's resource system.
 */
#include "appicons.h"

#include <QtGlobal>

void initAppIcons()
{
    Q_INIT_RESOURCE(app_icons);
}
