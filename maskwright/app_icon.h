#pragma once
// Maskwright's window icon, drawn here: a shaded sphere over its grey depth mask.
#include <QIcon>

QIcon MaskwrightIcon();
