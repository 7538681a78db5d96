#pragma once
// Model files of every format the Assimp library reads (OBJ, STL, PLY, glTF, FBX, COLLADA, ...):
// all triangles of all meshes of all nodes, with the node transforms applied, go into the one
// mesh builder. Assimp hands over a right-handed, y-up scene; the scene here is left-handed and
// y-up, so z changes sign and every face's winding is reversed: the model keeps its handedness
// (nothing appears mirrored), it faces the camera as it faces the viewer in its own format, and
// each face keeps its front side. Faces with a repeated corner, no area or a non-finite corner
// are dropped; points and lines are ignored.
// Errors: ParseAssimp throws TFileError (file name and reason) for a file that cannot be read,
// Assimp's reason for a file it refuses (one line), a file without a usable face, and a read
// stopped by the cancel request.
#include <string>
#include <vector>

#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"

inline constexpr const char* kNoFaces = "The file holds no faces";
inline constexpr const char* kReadCancelled = "Reading cancelled";
inline constexpr const char* kReadingModel = "Reading the model...";
inline constexpr const char* kPressEscToCancel = " Press ESC to cancel";

// Reads the model into the (empty) mesh builder, with progress, status texts and Esc through
// the host; panel 0 ends with the face count as the 3DS reader leaves it.
void ParseAssimp(TMaskCore& core, TMaskHost& host, const std::string& name);

// The extensions Assimp reads, lower case without the dot, sorted; asked of the library once.
const std::vector<std::string>& AssimpExtensions();
