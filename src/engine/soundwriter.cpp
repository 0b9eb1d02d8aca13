#include "engine/soundwriter.h"

#include <array>
#include <utility>

namespace tunelet::media {

namespace {
constexpr std::array kExtensions{
    std::pair{SoundFormat::Flac, "flac"},
    std::pair{SoundFormat::Wav, "wav"},
    std::pair{SoundFormat::Ogg, "ogg"},
};
}  // namespace

QByteArray extensionOf(SoundFormat format) {
    for (const auto& [known, extension] : kExtensions) {
        if (known == format) {
            return extension;
        }
    }
    return {};
}

std::optional<SoundFormat> formatNamed(QByteArrayView name) {
    for (const auto& [format, extension] : kExtensions) {
        if (name.compare(extension, Qt::CaseInsensitive) == 0) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace tunelet::media
