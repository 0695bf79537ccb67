/*
 * Expands the record definitions macro once for each test record type.
 */
#include "support/TestRecords.h"

namespace mirefell::test {

MIREFELL_RECORD_DEFINITIONS(TestPage)
MIREFELL_RECORD_DEFINITIONS(TestBook)
MIREFELL_RECORD_DEFINITIONS(TestShelf)

} // namespace mirefell::test
