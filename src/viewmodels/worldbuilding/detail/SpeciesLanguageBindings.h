#pragma once
// The load and commit tables of the species and language detail sheets. The header's values
// (name, kinds, the playable flag) are buffers like every other field, so "Done" drops them and
// "Save" writes them with the rest.

#include "viewmodels/worldbuilding/detail/EditBufferSet.h"

namespace mirefell::worldbuilding {

std::vector<BufferBinding> speciesBindings();
std::vector<BufferBinding> languageBindings();

} // namespace mirefell::worldbuilding
