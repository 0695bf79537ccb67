#include "platform/ondevice/GenerationSchema.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

GenerationSchema review()
{
    using S = GenerationSchema;
    return S::object({
        S::property("sentence", "The ID.", S::integer()),
        S::property("edits", "Edits.",
                    S::array(S::object({S::property("category", "The kind.",
                                                    S::string({GenerationGuide::anyOf({"spelling", "grammar"})}))}),
                             {GenerationGuide::maximumCount(2)})),
    });
}

TEST(GenerationSchema, WritesJsonSchemaInDeclarationOrder)
{
    EXPECT_EQ(review().jsonSchemaText(),
              R"({"type":"object","properties":{"sentence":{"description":"The ID.","type":"integer"},"edits":{"description":"Edits.","type":"array","items":{"type":"object","properties":{"category":{"description":"The kind.","type":"string","enum":["spelling","grammar"]}},"required":["category"],"additionalProperties":false},"maxItems":2}},"required":["sentence","edits"],"additionalProperties":false})");
}

TEST(GenerationSchema, ChecksKindsKeysAllowedValuesAndBounds)
{
    struct Case {
        const char* value;
        bool fits;
    };
    const Case cases[] = {
        {R"({"sentence":1,"edits":[]})", true},
        {R"({"edits":[],"sentence":1})", true}, // key order is free
        {R"({"sentence":1,"edits":[{"category":"grammar"},{"category":"spelling"}]})", true},
        {R"({"sentence":1,"edits":[{"category":"grammar"},{"category":"grammar"},{"category":"grammar"}]})", false},
        {R"({"sentence":1,"edits":[{"category":"Grammar"}]})", false},
        {R"({"sentence":1.5,"edits":[]})", false},
        {R"({"sentence":"1","edits":[]})", false},
        {R"({"sentence":1})", false},
        {R"({"sentence":1,"edits":[],"extra":true})", false},
        {R"({"sentence":1,"edits":[{"category":"grammar","why":"x"}]})", false},
        {R"({"sentence":1,"edits":{}})", false},
        {R"([])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!review().violation(json::Json::parse(c.value)).has_value(), c.fits) << c.value;
}

TEST(OnDeviceModel, TheSharedModelIsNeverAvailableUntilOneIsSet)
{
    EXPECT_FALSE(OnDeviceModel::shared().isAvailable());
    EXPECT_EQ(OnDeviceModel::shared().availability(), OnDeviceAvailability::notEnabled);
    EXPECT_FALSE(OnDeviceModel::shared().countsTokens());
}

} // namespace
