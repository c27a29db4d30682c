/*
 * Collects scenario code, labels and texts, then Build lays them out as one image: code, label
 * table, text table. The first 8 bytes of the code must be left for two offsets, which Build
 * overwrites with the start of each table. References are resolved there too, so a label may be
 * defined after its use.
 */
#include "support/ScenarioImage.h"

int32_t ScenarioImage::TextIndex(const std::string& text) {
    for (size_t i = 0; i < texts_.size(); ++i) {
        if (texts_[i] == text) return static_cast<int32_t>(i);
    }
    texts_.push_back(text);
    return static_cast<int32_t>(texts_.size() - 1);
}

ScenarioImage& ScenarioImage::Ref(const std::string& label) {
    // The position is noted before I32 appends the placeholder that Build fills in.
    refs_.push_back({code_.size(), label});
    return I32(0);
}

ScenarioImage& ScenarioImage::Label(const std::string& name) {
    labels_[name] = Here();
    return *this;
}

std::vector<uint8_t> ScenarioImage::Build() const {
    std::vector<uint8_t> image = code_;
    auto put32 = [&image](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    image.push_back(kOpEndOfCode);
    const uint32_t codeEnd = static_cast<uint32_t>(image.size());
    for (const auto& ref : refs_) {
        auto found = labels_.find(ref.second);
        // An unknown label gets codeEnd, just past the end command.
        put32(ref.first, found != labels_.end() ? static_cast<uint32_t>(found->second) : codeEnd);
    }
    put32(0, codeEnd);
    for (const auto& label : labels_) {
        image.insert(image.end(), label.first.begin(), label.first.end());
        image.push_back(0);
        image.resize(image.size() + 4);
        put32(image.size() - 4, static_cast<uint32_t>(label.second));
    }
    image.push_back(0);
    put32(4, static_cast<uint32_t>(image.size()));
    for (const auto& text : texts_) {
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(0);
    }
    image.push_back(0);
    return image;
}
