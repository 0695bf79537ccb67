#pragma once

#include <QStringView>

namespace mirefell {

// Uniform type identifiers ("public.jpeg", "com.adobe.pdf") as stored with imported files, with
// the conformance hierarchy of the common types: public.jpeg conforms to public.image,
// public.rtf to public.text, and every type to itself. Identifiers are compared exactly
// (case-sensitive). An identifier the table does not know conforms only to itself.
class UniformType {
public:
    static bool isKnown(QStringView identifier);
    static bool conformsTo(QStringView identifier, QStringView parent);
};

} // namespace mirefell
