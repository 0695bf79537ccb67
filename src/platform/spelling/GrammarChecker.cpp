/*
 * Hands out one shared checker, built on first use, that reports nothing.
 */
#include "platform/spelling/GrammarChecker.h"

namespace mirefell {

GrammarChecker& GrammarChecker::shared()
{
    static QuietGrammarChecker checker;
    return checker;
}

} // namespace mirefell
