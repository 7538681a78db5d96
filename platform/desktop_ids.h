#pragma once
// The names under which the programs are known to the desktop: the application ids (the installed
// desktop entry is <id>.desktop, the icon and metainfo carry the same id) and the MIME types of the
// model files Maskwright opens, in the form of a desktop entry's MimeType= value. The install rules
// read these lines (packaging/CMakeLists.txt), and the ".3ds" association of Maskwright's options
// uses them too, so the menu entry and the association name the same entry and the same types.
inline constexpr char kDotweaveAppId[] = "org.dotweave.Dotweave";
inline constexpr char kMaskwrightAppId[] = "org.dotweave.Maskwright";
inline constexpr char kModelMimeTypes[] = "image/x-3ds;";
