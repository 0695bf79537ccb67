#pragma once
// The load and commit tables of the worldbuilding detail sheets, one per kind. The header's
// values (name, kind, flags, sliders) are buffers like every other field, so "Done" drops them
// with the rest and "Save" writes them with the rest.

#include "viewmodels/worldbuilding/detail/EditBufferSet.h"

namespace mirefell::worldbuilding {

std::vector<BufferBinding> magicSystemBindings();
std::vector<BufferBinding> cultureBindings();
std::vector<BufferBinding> religionBindings();
// The header values of the faction and region sheets (their tabs' tables come with their tabs).
std::vector<BufferBinding> factionHeaderBindings();
std::vector<BufferBinding> regionHeaderBindings();
std::vector<BufferBinding> factionBindings();
std::vector<BufferBinding> regionBindings();
std::vector<BufferBinding> eraBindings();
std::vector<BufferBinding> technologyBindings();
std::vector<BufferBinding> loreBindings();

} // namespace mirefell::worldbuilding
