#pragma once
// Small writers of model files for the tests: one triangle model (right-handed, y up, as the
// formats store it) in OBJ, STL (ASCII and binary), PLY, glTF (text with an embedded buffer, and
// binary GLB) and COLLADA (y up or z up), so that every format is checked against the same
// geometry; and damaged files of each.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace modelfile {

struct TModel {
  std::vector<std::array<float, 3>> v;
  std::vector<std::array<std::uint32_t, 3>> f;
};

inline std::string Num(float x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", x);
  return text;
}
inline std::string Xyz(const std::array<float, 3>& p) {
  return Num(p[0]) + " " + Num(p[1]) + " " + Num(p[2]);
}
template <typename T>
std::string Raw(T value) {
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

inline std::string Obj(const TModel& m) {
  std::string s = "# test model\no model\n";
  for (const auto& p : m.v) s += "v " + Xyz(p) + "\n";
  for (const auto& f : m.f)
    s += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " +
         std::to_string(f[2] + 1) + "\n";
  return s;
}

inline std::string StlAscii(const TModel& m) {
  std::string s = "solid model\n";
  for (const auto& f : m.f) {
    s += " facet normal 0 0 0\n  outer loop\n";
    for (std::uint32_t i : f) s += "   vertex " + Xyz(m.v[i]) + "\n";
    s += "  endloop\n endfacet\n";
  }
  return s + "endsolid model\n";
}

inline std::string StlBinary(const TModel& m) {
  std::string s(80, ' ');
  s += Raw(static_cast<std::uint32_t>(m.f.size()));
  for (const auto& f : m.f) {
    s += std::string(12, '\0');  // normal: worked out by the reader
    for (std::uint32_t i : f) s += Raw(m.v[i][0]) + Raw(m.v[i][1]) + Raw(m.v[i][2]);
    s += Raw(std::uint16_t{0});
  }
  return s;
}

inline std::string Ply(const TModel& m) {
  std::string s = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(m.v.size()) +
                  "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                  std::to_string(m.f.size()) + "\nproperty list uchar int vertex_indices\n" +
                  "end_header\n";
  for (const auto& p : m.v) s += Xyz(p) + "\n";
  for (const auto& f : m.f)
    s += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) +
         "\n";
  return s;
}

// Positions, then indices: the one buffer of the glTF files.
inline std::string GltfBuffer(const TModel& m) {
  std::string b;
  for (const auto& p : m.v) b += Raw(p[0]) + Raw(p[1]) + Raw(p[2]);
  for (const auto& f : m.f) b += Raw(f[0]) + Raw(f[1]) + Raw(f[2]);
  return b;
}

inline std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto at = [&](std::size_t k) {
      return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
    };
    const unsigned n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// The glTF document; `nodes` is the JSON array of nodes (mesh 0 is the model), `roots` the
// indices the scene starts from; `uri` is empty for a GLB's own buffer.
inline std::string GltfJson(const TModel& m, const std::string& uri, const std::string& nodes,
                            const std::string& roots) {
  std::array<float, 3> lo = m.v.at(0), hi = m.v.at(0);
  for (const auto& p : m.v)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  const std::size_t positions = m.v.size() * 12, indices = m.f.size() * 12;
  const auto list = [](const std::array<float, 3>& p) {
    return "[" + Num(p[0]) + "," + Num(p[1]) + "," + Num(p[2]) + "]";
  };
  return "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":" + roots +
         "}],\"nodes\":" + nodes +
         ",\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":1}]}]," +
         "\"buffers\":[{\"byteLength\":" + std::to_string(positions + indices) +
         (uri.empty() ? "" : ",\"uri\":\"" + uri + "\"") + "}],\"bufferViews\":[" +
         "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" + std::to_string(positions) +
         ",\"target\":34962},{\"buffer\":0,\"byteOffset\":" + std::to_string(positions) +
         ",\"byteLength\":" + std::to_string(indices) + ",\"target\":34963}],\"accessors\":[" +
         "{\"bufferView\":0,\"componentType\":5126,\"count\":" + std::to_string(m.v.size()) +
         ",\"type\":\"VEC3\",\"min\":" + list(lo) + ",\"max\":" + list(hi) + "}," +
         "{\"bufferView\":1,\"componentType\":5125,\"count\":" + std::to_string(m.f.size() * 3) +
         ",\"type\":\"SCALAR\"}]}";
}

inline const char* kOneNode = "[{\"mesh\":0}]";

inline std::string Gltf(const TModel& m, const std::string& nodes = kOneNode,
                        const std::string& roots = "[0]") {
  return GltfJson(m, "data:application/octet-stream;base64," + Base64(GltfBuffer(m)), nodes, roots);
}

inline std::string Glb(const TModel& m) {
  std::string json = GltfJson(m, "", kOneNode, "[0]");
  std::string bin = GltfBuffer(m);
  json.resize((json.size() + 3) / 4 * 4, ' ');
  bin.resize((bin.size() + 3) / 4 * 4, '\0');
  const auto total = static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size());
  return "glTF" + Raw(std::uint32_t{2}) + Raw(total) +
         Raw(static_cast<std::uint32_t>(json.size())) + "JSON" + json +
         Raw(static_cast<std::uint32_t>(bin.size())) + std::string("BIN\0", 4) + bin;
}

// COLLADA with the up axis it names: with "Z_UP" the model is stored as z-up formats keep it
// (the viewer looks from -y, z is the height), and the reader must stand it up again.
inline std::string Dae(const TModel& m, bool zUp) {
  std::string points, corners;
  for (const auto& p : m.v)
    points += zUp ? Num(p[0]) + " " + Num(-p[2]) + " " + Num(p[1]) + " " : Xyz(p) + " ";
  for (const auto& f : m.f)
    corners += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " ";
  return "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/"
         "COLLADASchema\" version=\"1.4.1\"><asset><unit meter=\"1\"/><up_axis>" +
         std::string(zUp ? "Z_UP" : "Y_UP") +
         "</up_axis></asset><library_geometries><geometry id=\"g\"><mesh><source id=\"p\">"
         "<float_array id=\"pa\" count=\"" +
         std::to_string(m.v.size() * 3) + "\">" + points +
         "</float_array><technique_common><accessor source=\"#pa\" count=\"" +
         std::to_string(m.v.size()) +
         "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
         "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common>"
         "</source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
         "<triangles count=\"" +
         std::to_string(m.f.size()) +
         "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>" + corners +
         "</p></triangles></mesh></geometry></library_geometries><library_visual_scenes>"
         "<visual_scene id=\"s\"><node id=\"n\"><instance_geometry url=\"#g\"/></node>"
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/>"
         "</scene></COLLADA>\n";
}

// Two triangles facing the viewer (+z of the file), counter-clockwise as seen from there.
inline void AddRect(TModel& m, float x0, float y0, float x1, float y1, float z) {
  const auto base = static_cast<std::uint32_t>(m.v.size());
  m.v.insert(m.v.end(), {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
  m.f.push_back({base, base + 1, base + 2});
  m.f.push_back({base, base + 2, base + 3});
}

// An "L" in relief seen from the front: a back plate, the stem on the left one unit nearer,
// the foot at the bottom right two units nearer.
inline TModel LRelief() {
  TModel m;
  AddRect(m, 0, 0, 3, 3, 0);
  AddRect(m, 0, 0, 1, 3, 1);
  AddRect(m, 1, 0, 3, 1, 2);
  return m;
}

struct TNamedFile {
  const char* name;
  std::string bytes;
};

// Damaged files of every format: cut short, counts and indices past the data, broken syntax.
inline std::vector<TNamedFile> DamagedFiles() {
  const TModel model = LRelief();
  const std::string stl = modelfile::StlBinary(model), glb = modelfile::Glb(model);
  std::string manyFacets = stl;
  const std::uint32_t tooMany = 1000000;
  std::memcpy(manyFacets.data() + 80, &tooMany, 4);
  std::string gltfPastEnd = modelfile::Gltf(model);
  gltfPastEnd.replace(gltfPastEnd.rfind("\"count\":18"), 10, "\"count\":1800");
  return {
      {"empty.obj", ""},
      {"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n"},
      {"cut.stl", stl.substr(0, stl.size() - 30)},
      {"count.stl", manyFacets},
      {"cut-ascii.stl", modelfile::StlAscii(model).substr(0, 150)},
      {"cut.ply", modelfile::Ply(model).substr(0, 200)},
      {"header.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"},
      {"json.gltf", modelfile::Gltf(model).substr(0, 120)},
      {"past.gltf", gltfPastEnd},
      {"cut.glb", glb.substr(0, glb.size() / 2)},
      {"cut.fbx", std::string("Kaydara FBX Binary  \0\x1a\0\xe8\x1c\0\0", 27) + "garbage"},
      {"cut.dae", "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries><geo"},
      {"noise.glb", std::string("glTF\x02\0\0\0\xff\xff\xff\x7f", 12) + std::string(40, '\x55')},
  };
}

}  // namespace modelfile
