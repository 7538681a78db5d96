#include "maskwright/core/reader_assimp.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/picture_file.h"

namespace {

// Thrown out of the progress handler: most of Assimp's readers ignore the handler's result.
struct TReadStopped : std::runtime_error {
  TReadStopped() : std::runtime_error(kReadCancelled) {}
};

// Assimp's progress goes to the host's bar and the window's messages are pumped, so that Esc is
// seen; after it the read stops at Assimp's next report (readers report at their own pace).
class TReadProgress : public Assimp::ProgressHandler {
 public:
  TReadProgress(TMaskCore& core, TMaskHost& host) : core_(core), host_(host) {}
  bool Update(float fraction) override {
    if (fraction >= 0) host_.SetProgress(std::clamp(static_cast<int>(fraction * 100), 0, 100));
    host_.ProcessMessages();
    if (core_.CancelRequested) throw TReadStopped();
    return true;
  }

 private:
  TMaskCore& core_;
  TMaskHost& host_;
};

// The importer hands the handler back before it is destroyed, since it deletes the one it holds.
struct THandlerLease {
  Assimp::Importer& importer;
  ~THandlerLease() { importer.SetProgressHandler(nullptr); }
};

// Clears the cancel request however the read ends, as the 3DS reader does.
struct TCancelReset {
  bool& flag;
  ~TCancelReset() { flag = false; }
};

// Assimp's reasons may span lines; the user gets one.
std::string OneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text.empty() ? std::string("unknown error") : text;
}

// The right-handed file's z, towards its viewer, is the left-handed scene's -z, towards the camera.
TVector3 ToScene(const aiVector3D& v) { return {v.x, v.y, -v.z}; }

bool Finite(const TVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A face that can show on a mask: finite corners and an area.
bool Usable(const TVector3& a, const TVector3& b, const TVector3& c) {
  if (!Finite(a) || !Finite(b) || !Finite(c)) return false;
  const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
  const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return nx != 0 || ny != 0 || nz != 0;
}

// Appends the mesh's usable triangles, placed by `toModel`, with reversed winding; returns their
// number. Only the corners of those faces are added, so points, lines and loose vertices cannot
// widen the model's box.
long long AddMesh(const aiMesh& mesh, const aiMatrix4x4& toModel, TMeshBuilder& builder) {
  if (!mesh.mVertices || !mesh.mFaces) return 0;
  constexpr std::uint32_t kUnused = UINT32_MAX;
  std::vector<std::uint32_t> used(mesh.mNumVertices, kUnused);
  std::vector<TVector3> vertices;
  std::vector<std::uint32_t> faceData;
  const auto corner = [&](unsigned i) {
    if (used[i] == kUnused) {
      used[i] = static_cast<std::uint32_t>(vertices.size());
      vertices.push_back(ToScene(toModel * mesh.mVertices[i]));
    }
    return used[i];
  };
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3 || !face.mIndices) continue;
    const unsigned* i = face.mIndices;
    if (i[0] >= used.size() || i[1] >= used.size() || i[2] >= used.size()) continue;
    const TVector3 a = ToScene(toModel * mesh.mVertices[i[0]]),
                   b = ToScene(toModel * mesh.mVertices[i[1]]),
                   c = ToScene(toModel * mesh.mVertices[i[2]]);
    if (Usable(a, b, c))
      faceData.insert(faceData.end(), {3u, corner(i[2]), corner(i[1]), corner(i[0])});
  }
  if (faceData.empty()) return 0;
  faceData.push_back(0);
  builder.AddFaces(vertices, faceData);
  return static_cast<long long>(faceData.size() / 4);
}

// Every mesh of every node, each placed by the product of the transforms from the root down; a
// mesh used by several nodes appears once per node. A list instead of recursion, so a deep tree
// cannot overflow the stack.
long long AddNodes(const aiScene& scene, TMaskCore& core, TMaskHost& host) {
  long long faces = 0;
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{
      {scene.mRootNode, scene.mRootNode->mTransformation}};
  while (!pending.empty() && !core.CancelRequested) {
    const auto [node, toModel] = pending.back();
    pending.pop_back();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      const unsigned index = node->mMeshes[i];
      if (index < scene.mNumMeshes && scene.mMeshes[index])
        faces += AddMesh(*scene.mMeshes[index], toModel, *core.View.MeshBuilder);
      host.ProcessMessages();
    }
    for (unsigned i = node->mNumChildren; i-- > 0;)
      if (node->mChildren[i])
        pending.emplace_back(node->mChildren[i], toModel * node->mChildren[i]->mTransformation);
  }
  return faces;
}

// Assimp 5.2 never returns from a PLY file whose header lacks its "end_header" line; such a file
// is refused before Assimp sees it. The header is read in pieces until the line shows up.
void CheckPlyHeader(const std::string& name) {
  if (LowerExtension(name) != ".ply") return;
  std::ifstream in(name, std::ios::binary);
  const std::string mark = "end_header";
  std::string window;
  char piece[4096];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    window.append(piece, static_cast<std::size_t>(in.gcount()));
    if (window.find(mark) != std::string::npos) return;
    window.erase(0, window.size() - std::min(window.size(), mark.size() - 1));
  }
  throw TFileError(name, "PLY header without end_header");
}

// Only positions and faces are used: the rest goes before the triangulation, which saves a third
// of the memory of a large STL model whose reader makes a normal per corner.
constexpr unsigned kSteps =
    aiProcess_RemoveComponent | aiProcess_Triangulate | aiProcess_ValidateDataStructure;
constexpr int kUnusedParts = aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                             aiComponent_COLORS | aiComponent_TEXCOORDS | aiComponent_BONEWEIGHTS |
                             aiComponent_ANIMATIONS | aiComponent_TEXTURES | aiComponent_LIGHTS |
                             aiComponent_CAMERAS;

// Whether any mesh holds a face of three corners or more; read before the checks, which would
// turn a mesh of points into an error of their own wording.
bool HasPolygons(const aiScene& scene) {
  for (unsigned m = 0; scene.mMeshes && m < scene.mNumMeshes; ++m) {
    const aiMesh* mesh = scene.mMeshes[m];
    for (unsigned f = 0; mesh && mesh->mFaces && f < mesh->mNumFaces; ++f)
      if (mesh->mFaces[f].mNumIndices >= 3) return true;
  }
  return false;
}

// The read, then the checks and the triangulation; the importer keeps the scene until it goes.
const aiScene* Import(Assimp::Importer& importer, TMaskCore& core, const std::string& name) {
  const auto failed = [&] {
    if (core.CancelRequested) return TFileError(name, kReadCancelled);
    return TFileError(name, OneLine(importer.GetErrorString()));
  };
  try {
    const aiScene* scene = importer.ReadFile(name, 0);
    if (!scene) throw failed();
    if (!scene->mRootNode || !HasPolygons(*scene)) throw TFileError(name, kNoFaces);
    scene = importer.ApplyPostProcessing(kSteps);
    if (!scene) throw failed();
    return scene;
  } catch (const TReadStopped&) {
    throw TFileError(name, kReadCancelled);
  } catch (const std::bad_alloc&) {
    throw TFileError(name, "not enough memory for this model");
  } catch (const TFileError&) {
    throw;
  } catch (const std::exception& e) {  // what Assimp lets through
    throw TFileError(name, OneLine(e.what()));
  }
}

// The whole read with its own importer, which frees Assimp's scene once the faces are copied.
long long ReadFaces(TMaskCore& core, TMaskHost& host, const std::string& name) {
  Assimp::Importer importer;
  // A file with bones and no mesh would otherwise get a stick figure made up for it.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, kUnusedParts);
  TReadProgress progress(core, host);
  importer.SetProgressHandler(&progress);
  THandlerLease lease{importer};
  const aiScene* scene = Import(importer, core, name);
  const long long faces = AddNodes(*scene, core, host);
  if (core.CancelRequested) throw TFileError(name, kReadCancelled);
  if (faces == 0) throw TFileError(name, kNoFaces);
  return faces;
}

}  // namespace

// This build of Assimp keeps its internal consistency checks, and a failed one ends the program
// (damaged PLY files have tripped one in the triangulation). Our definition takes the library's
// place, so a failed check ends the read with an error instead; the exception leaves through
// Assimp's C++ frames to Import.
namespace Assimp {
void aiAssertViolation(const char* expression, const char* file, int line) {
  throw std::runtime_error(std::string("inconsistent data (") + expression + " in " +
                           (file ? file : "?") + ":" + std::to_string(line) + ")");
}
}  // namespace Assimp

const std::vector<std::string>& AssimpExtensions() {
  static const std::vector<std::string> list = [] {
    std::string joined;  // "*.3ds;*.obj;..."
    Assimp::Importer().GetExtensionList(joined);
    std::vector<std::string> result;
    for (std::size_t at = 0; at < joined.size();) {
      std::size_t end = joined.find(';', at);
      if (end == std::string::npos) end = joined.size();
      std::string e = joined.substr(at, end - at);
      if (e.rfind("*.", 0) == 0) e.erase(0, 2);
      std::transform(e.begin(), e.end(), e.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (!e.empty() && e.find('.') == std::string::npos) result.push_back(e);
      at = end + 1;
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
  }();
  return list;
}

void ParseAssimp(TMaskCore& core, TMaskHost& host, const std::string& name) {
  TCancelReset reset{core.CancelRequested};
  CheckReadableFile(name);
  CheckPlyHeader(name);
  host.SetStatusText(0, host.Localize(kReadingModel));
  host.SetStatusText(2, host.Localize(kPressEscToCancel));
  long long faces = 0;
  try {
    faces = ReadFaces(core, host, name);
  } catch (const TFileError&) {
    host.SetStatusText(0, "");
    host.SetStatusText(2, "");
    host.SetProgress(0);
    throw;
  }
  host.SetStatusText(0, std::to_string(faces) + host.Localize(" faces imported"));
  host.SetStatusText(2, "");
  SetColor(core.View, core.ObjColor);
  host.SetProgress(0);
}
