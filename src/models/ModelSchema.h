#pragma once

#include "platform/store/ModelContainer.h"

namespace mirefell {

// The application's store: every persistent record type, layout version 1.0.0.
store::Schema modelSchema();

} // namespace mirefell
