#pragma once
// Adobe font metrics text files (AFM) into and out of a metrics record.
#include <cstdint>
#include <filesystem>
#include <string>

#include <vector>

class ENCODING;
class METRICSFILE;

// Fills the record from the file: 0, or 1 when reading failed (the message,
// when given, says why where the reader knows: a file of more than 2,097,152
// kerning pairs is refused). A file that cannot be opened gives 0 and
// leaves the record as it is. Widths, boxes, kerning values and the
// font-wide heights and underline written as decimal numbers are rounded,
// halves going down.
int32_t ReadAFM(METRICSFILE& metrics, const std::filesystem::path& path, std::string* message = nullptr);
// Writes the record; non-zero when writing failed. Mode bits 0 and 1: may
// "AdobeStandardEncoding" be written (0 never, 1 always, 2 for a standard
// record, 3 never). Sorts the record's characters.
int32_t WriteAFM(METRICSFILE& metrics, const std::filesystem::path& path, int32_t mode);

// The characters of the slots of e: per slot the first character bearing its
// name, then each character not yet placed (but ".notdef") in the first slot
// of its name. marked: the characters placed; codes (when given): each
// character's code, -1 for none.
void MapSlotsToCharacters(const METRICSFILE& metrics, const ENCODING& e, std::vector<int32_t>& slotChar,
                          std::vector<bool>& marked, std::vector<int32_t>* codes);
