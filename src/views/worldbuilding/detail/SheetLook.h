#pragma once
// How a detail sheet draws its tags and the labels of its editing fields.

#include <optional>

namespace mirefell::detailsheet {

// How a tag is drawn: its insets around the text, its corner radius (a capsule when negative)
// and whether its text takes the tag's colour or stays in the default text colour.
struct ChipLook {
    int padH = 12;
    int padV = 6;
    int radius = -1;
    bool coloredText = true;
};

// The looks of one sheet's tags and field labels: the reading tags, the tags under a list field
// while editing, the captioned tags of a reading card (a naming convention's examples), and
// whether an editing field's label is the quiet caption (caption font, secondary colour) rather
// than the semibold tertiary one.
struct SheetLook {
    ChipLook readTags;
    ChipLook editTags;
    ChipLook captionTags;
    bool quietFieldLabels = false;
    // The tags of a list shown under its caption (a captioned chip section), when they differ
    // from the reading tags.
    std::optional<ChipLook> labelledTags = std::nullopt;
    // Section titles (the headings of the editing views, the titles of reading sections and the
    // header of a card list) in the headline font with this much space above them; the titles
    // of reading sections otherwise take the semibold headline and no space.
    int headingTopInset = 0;
    bool headlineSectionTitles = false;
};

} // namespace mirefell::detailsheet
