#pragma once
// Reading the AI checks' replies: a JSON object whose "issues" array holds one object per
// finding. Decoding is strict: every key present with its type, or no findings at all. Seen
// only by the checks' own files (it brings in the JSON library).

#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mirefell::aiissues {

// White space, the line and paragraph separators and NEL: what a check never sends.
inline bool isBreakOrSpace(QChar c)
{
    return c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
}

inline bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isBreakOrSpace);
}

// A string value; anything else throws, which turns the whole reply down.
inline QString string(const nlohmann::json& value)
{
    if (!value.is_string())
        throw std::invalid_argument("string");
    return QString::fromStdString(value.get<std::string>());
}

inline QString stringAt(const nlohmann::json& object, const char* key)
{
    return string(object.at(key));
}

// The findings of a reply, each read by `readItem` from its object (std::nullopt, or a throw,
// when the object is not what the check asked for).
template <class Item, class ReadItem>
std::optional<std::vector<Item>> decode(const QString& json, ReadItem readItem)
{
    const auto parsed = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    try {
        const auto& issues = parsed.at("issues");
        if (!issues.is_array())
            return std::nullopt;
        std::vector<Item> out;
        for (const auto& item : issues) {
            if (!item.is_object())
                return std::nullopt;
            std::optional<Item> read = readItem(item);
            if (!read)
                return std::nullopt;
            out.push_back(std::move(*read));
        }
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace mirefell::aiissues
