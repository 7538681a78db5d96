#pragma once
// Numbered BMP sequences, as Maskwright writes them and Dotweave reads them: a prefix, the frame
// number padded with zeros to at least four digits, ".bmp"; numbered from 0, and the first
// missing number ends the sequence.
#include <string>

// prefix + the number padded with zeros to at least four digits + the extension (10000 stays
// 10000).
std::string SequenceFileName(const std::string& prefix, int number,
                             const std::string& extension = ".bmp");

// The sequence an output name asks for: "turn.bmp" (in any case) and "turn" both give the prefix
// "turn" and the extension as written (".bmp" for a name without one), so the frames are
// turn0000.bmp, turn0001.bmp, ... False for a name with another extension or no file name.
bool SequenceOutput(const std::string& output, std::string& prefix, std::string& extension);

// The prefix of the sequence whose first file is `firstFile`: the path up to the last "0000." in
// it. False when the file's own name (without its folder) holds no "0000.".
bool SequencePrefix(const std::string& firstFile, std::string& prefix);

// The extension as the first file spells it (".bmp", ".BMP"): the other files of a sequence spell
// it alike, whatever its case. For a name SequencePrefix accepts.
std::string SequenceExtension(const std::string& firstFile);

// The number of frames from 0 upward before the first missing file; frame 0 is taken as present.
int CountSequence(const std::string& prefix, const std::string& extension = ".bmp");
