#pragma once
// The icon of a program, drawn from its SVG (a Qt resource) at the sizes desktops ask for, so the
// window, the task bar and the installed desktop entry all show the same picture.
#include <QIcon>
#include <QString>

QIcon ProgramIcon(const QString& svgResource);
