#pragma once
// The names under which the programs are known to the desktop: the application ids (the installed
// desktop entry is <id>.desktop, the icon and metainfo carry the same id) and the MIME types of the
// model files Maskwright opens, in the form of a desktop entry's MimeType= value. The install rules
// read these lines (packaging/CMakeLists.txt), and the ".3ds" association of Maskwright's options
// uses them too, so the menu entry and the association name the same entry and the same types.
#include <string_view>

inline constexpr char kDotweaveAppId[] = "org.dotweave.Dotweave";
inline constexpr char kMaskwrightAppId[] = "org.dotweave.Maskwright";
inline constexpr char kModelMimeTypes[] = "image/x-3ds;";
// The desktop entry that Maskwright's ".3ds" association makes when the type has no default yet.
inline constexpr char kModelAssociationEntry[] = "3dsfile.desktop";

// The type that the ".3ds" association sets: the first of kModelMimeTypes.
inline constexpr std::string_view ModelMimeType() {
  const std::string_view types(kModelMimeTypes);
  return types.substr(0, types.find(';'));
}
