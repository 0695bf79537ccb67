#pragma once

class QMainWindow;

namespace mirefell {

class DocumentManager;
class SearchPaletteIndex;

namespace store {
class ModelContext;
}

// Gives the main window its search palette: View > Open Search (Ctrl+K) posts
// "openCommandPalette", and each time that is posted the window lays a new palette over itself,
// searching the library's documents and the store's records. Choices open documents through
// the library and tool windows and destinations through their command notifications.
// Returns the index the palettes share (owned by the window).
SearchPaletteIndex* installSearchPalette(QMainWindow& window, DocumentManager& library, store::ModelContext& context);

} // namespace mirefell
