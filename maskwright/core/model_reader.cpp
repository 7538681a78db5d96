/*
 * Decides by the name's extension which reader takes a model. The extension list and the dialog
 * patterns are built from the same sources, so choosing, filtering and opening agree.
 */
#include "maskwright/core/model_reader.h"

#include <algorithm>

#include "maskwright/core/reader_3ds.h"
#include "maskwright/core/reader_assimp.h"
#include "platform/picture_file.h"

TModelReader ModelReaderFor(const std::string& name) {
  const std::string extension = LowerExtension(name);
  // An empty extension or a lone dot takes no reader.
  if (extension.size() < 2) return TModelReader::None;
  if (extension == ".3ds") return TModelReader::Own3ds;
  const std::vector<std::string>& known = AssimpExtensions();
  // binary_search relies on AssimpExtensions being sorted; substr(1) drops the dot.
  return std::binary_search(known.begin(), known.end(), extension.substr(1)) ? TModelReader::Assimp
                                                                             : TModelReader::None;
}

const std::vector<std::string>& ModelExtensions() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> list{"3ds"};
    for (const std::string& e : AssimpExtensions())
      if (e != "3ds") list.push_back(e);
    return list;
  }();
  return all;
}

std::string ModelFilePatterns() {
  std::string patterns;
  // Gives "*.3ds;*.obj" for the list 3ds, obj.
  for (const std::string& e : ModelExtensions()) patterns += (patterns.empty() ? "*." : ";*.") + e;
  return patterns;
}

void ParseModel(TMaskCore& core, TMaskHost& host, const std::string& name) {
  // Names that no reader takes fall to Parse3DS too; OpenModel refuses them first.
  if (ModelReaderFor(name) == TModelReader::Assimp)
    ParseAssimp(core, host, name);
  else
    Parse3DS(core, host, name);
}

bool OpenModel(TMaskCore& core, TMaskHost& host, const std::string& name) {
  if (ModelReaderFor(name) == TModelReader::None) {
    host.ShowError(host.Localize(kUnsupportedInputType));
    return false;
  }
  return OpenAcceptedModel(core, host, name);
}
