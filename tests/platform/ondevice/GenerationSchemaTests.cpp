/*
 * Checks the schema that describes structured model output, from both sides: the JSON Schema text
 * it writes and its own check of parsed values through violation. Both sides are tested on the
 * same schemas, so the rules sent to a model and the rules applied to its answer can be compared.
 * Optional properties are the one place where the two differ. A last test looks at the shared
 * on-device model before one is set.
 */
#include "platform/ondevice/GenerationSchema.h"
#include "platform/ondevice/OnDeviceModel.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Nests an object in an array in an object, with an allowed-value list and a limit of two
// elements, so that one schema reaches each kind of rule checked below.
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
    // The text is compared character by character, so the order of the keys is part of the
    // contract: properties and the required list follow declaration order, and description comes
    // before type.
    EXPECT_EQ(review().jsonSchemaText(),
              R"({"type":"object","properties":{"sentence":{"description":"The ID.","type":"integer"},"edits":{"description":"Edits.","type":"array","items":{"type":"object","properties":{"category":{"description":"The kind.","type":"string","enum":["spelling","grammar"]}},"required":["category"],"additionalProperties":false},"maxItems":2}},"required":["sentence","edits"],"additionalProperties":false})");
}

TEST(GenerationSchema, ChecksKindsKeysAllowedValuesAndBounds)
{
    struct Case {
        const char* value;
        bool fits;
    };
    // Values are not converted to fit: 1.5 and "1" are no integers, and "Grammar" is not
    // "grammar". Three edits break the limit of two even though each is valid alone, and unknown
    // keys are refused at the inner level as well as the outer.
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
    // violation returns an optional that is empty when the value fits, hence the negation.
    for (const auto& c : cases)
        EXPECT_EQ(!review().violation(json::Json::parse(c.value)).has_value(), c.fits) << c.value;
}

TEST(GenerationSchema, OptionalPropertiesAllowNullOrAbsence)
{
    using S = GenerationSchema;
    // Optional properties change the text in two ways: the type becomes a pair with "null", and an
    // allowed-value list gains null, since otherwise the list itself would rule null out.
    const S action = S::object({
        S::property("kind", "The kind.", S::string({GenerationGuide::anyOf({"open", "create"})})),
        S::optionalProperty("title", "The name.", S::string()),
        S::optionalProperty("mode", "The mode.", S::string({GenerationGuide::anyOf({"a", "b"})})),
        S::optionalProperty("position", "The place.", S::integer()),
    });
    // Still listed as required, so strict structured output accepts it, but nullable.
    EXPECT_EQ(action.jsonSchemaText(),
              R"({"type":"object","properties":{"kind":{"description":"The kind.","type":"string","enum":["open","create"]},"title":{"description":"The name.","type":["string","null"]},"mode":{"description":"The mode.","type":["string","null"],"enum":["a","b",null]},"position":{"description":"The place.","type":["integer","null"]}},"required":["kind","title","mode","position"],"additionalProperties":false})");
    struct Case {
        const char* value;
        bool fits;
    };
    // The check is looser than the written schema: a missing optional property fits although the
    // text lists it as required. Null is accepted only for the optional ones, so a null kind
    // fails, and an unknown key fails even when its value is null.
    const Case cases[] = {
        {R"({"kind":"open","title":"T","mode":"a","position":2})", true},
        {R"({"kind":"open","title":null,"mode":null,"position":null})", true},
        {R"({"kind":"open"})", true},
        {R"({"kind":null,"title":"T"})", false},
        {R"({"title":"T"})", false},
        {R"({"kind":"open","title":3})", false},
        {R"({"kind":"open","mode":"c"})", false},
        {R"({"kind":"open","position":1.5})", false},
        {R"({"kind":"open","other":null})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!action.violation(json::Json::parse(c.value)).has_value(), c.fits) << c.value;
}

TEST(OnDeviceModel, TheSharedModelIsNeverAvailableUntilOneIsSet)
{
    // This relies on no other test in the same process having set a shared model.
    EXPECT_FALSE(OnDeviceModel::shared().isAvailable());
    EXPECT_EQ(OnDeviceModel::shared().availability(), OnDeviceAvailability::notEnabled);
    EXPECT_FALSE(OnDeviceModel::shared().countsTokens());
}

} // namespace
