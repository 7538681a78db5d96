// The fixed lists of texts the two main windows translate at each change of language. They are
// constants, not the controls' current texts, so switching from one translation to another works.
#include <array>

#include "shared/core/localizer.h"

namespace {

constexpr std::array kDotweave = {
    // menu captions
    "&File", "Stereogram &wizard", "&Save as", "&Options", "&Blending", "Random &dot colors",
    "&Render", "&Print", "E&xit", "&Texture", "Open &Texture", "&Mask", "Open &Mask",
    "Im&port animated mask", "&View", "&ToolBar", "&StatusBar", "Show &hints",
    "&Use DirectX FullScreen mode", "&Full Screen", "&Language", "H&elp", "&Help Topics",
    "&Web site", "O&nline Help", "&About",
    // tool button hints
    "Open depth mask file", "Open texture file", "Save image", "Print", "Animation Export",
    "Blending", "Options", "Stereogram Creation Wizard", "Random dots colors", "Render",
    "Full Screen", "Help Topics", "Exit",
    // dialog titles
    "Open mask file", "Save image as"};

constexpr std::array kMaskwright = {
    // labels
    "Rotation", "Moving", "Width", "Height",
    // menu captions
    "&File", "&Open", "&Save", "&Export animation", "&Render", "E&xit", "&View", "Show &hints",
    "Show &toolbar", "O&ptions", "&Language", "&Help", "Help &topics", "Online H&elp", "&Web Site",
    "&About",
    // hints of the view, the preview, the splitter, the spin buttons and the size edits
    "Imported 3D model", "Depth mask preview", "Press and drag to resize model and preview panels",
    "Rotate model around X axis", "Rotate model around Y axis", "Rotate model around Z axis",
    "Left-Right movement", "Down-Up movement", "From observer - to observer movement",
    "Width of output mask", "Height of output mask",
    // tool button hints
    "Open 3d model file", "Save depth mask", "Export animation", "Render depth mask",
    "Show options dialog", "Help topics", "Exit"};

}  // namespace

std::span<const char* const> DotweaveMainTexts() { return kDotweave; }
std::span<const char* const> MaskwrightMainTexts() { return kMaskwright; }
