#pragma once
// The program's one road to picture files: loading a picture, asking for the
// name and format of a picture to save, saving a picture, and the picture
// converters of the image storage manager.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class CPixMap;
class CStorageManager;
class CWnd;

// The image storage manager the functions use: the one set here, else the
// running application's (null without either).
CStorageManager* PictureStorageManager();
// Sets the manager (null returns to the application's); answers the previous one.
CStorageManager* SetPictureStorageManager(CStorageManager* manager);

// Adds the raster picture converters in probing order: PNG, JPEG, GIF, TIFF,
// then whatever addMiddle adds (the EPS and scanning-product readers), then BMP.
void RegisterImageConverters(CStorageManager& images,
                             const std::function<void(CStorageManager&)>& addMiddle = nullptr);

// The picture of a file as a new image (the caller owns it), or null after a message.
CPixMap* LoadPixMapFromImageFile(const std::filesystem::path& path);
// Runs the Save dialog over the picture formats that can be written, preset to
// typeCode; true with the chosen path, type and the dialog's flag on OK.
bool AskSaveImageFileName(uint32_t& typeCode, std::filesystem::path& path, int32_t& flag, CWnd* parent);
// The same, proposing a file name (without its extension).
bool AskSaveImageFileNameAs(const std::string& proposedName, uint32_t& typeCode, std::filesystem::path& path,
                            int32_t& flag, CWnd* parent);
// Writes the image in the format of typeCode; 0, or an error code after a message.
int16_t SavePixMapToImageFile(const std::filesystem::path& path, uint32_t typeCode, const CPixMap& pixmap);
