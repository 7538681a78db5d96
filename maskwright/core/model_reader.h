#pragma once
// Which reader takes a model file, decided in one place by the name's extension (any case):
// ".3ds" goes to our own 3DS reader, every other extension Assimp reads goes to the Assimp
// reader, anything else is "Unsupported input file type". The window's open, drop, command line
// and recent list and maskwright-cli all ask here.
#include <string>
#include <vector>

#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"

enum class TModelReader { None, Own3ds, Assimp };

TModelReader ModelReaderFor(const std::string& name);

// Every extension a model file may have, without the dot: "3ds" first, then Assimp's, sorted.
const std::vector<std::string>& ModelExtensions();
// "*.3ds;*.3mf;..." for a file dialog's filter.
std::string ModelFilePatterns();

// Reads the model with its reader into the (empty) mesh builder; TFileError as the readers.
void ParseModel(TMaskCore& core, TMaskHost& host, const std::string& name);

// Open3DS for every model file: refuses a name no reader takes, then loads it the same way.
bool OpenModel(TMaskCore& core, TMaskHost& host, const std::string& name);
