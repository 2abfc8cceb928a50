#pragma once
// What a graphic tells the player beyond its own look. The renderer draws a tagged graphic
// in the player's palette (standard or colour-blind safe) and adds its shape cue, so no
// state is told by colour alone.
namespace host {

enum class UiSignal : unsigned char {
    None,    // drawn in the graphic's own colour
    Meter,   // a fuel or health fill: its full colour above the image's lowShare, its low
             // colour at or below it, with quarter notches and a warning mark when low
    Chosen,  // the frame or badge of the chosen item of a row
    Done,    // a finished mark (the mission's)
    Go,      // a button that goes ahead or accepts (play, watch an advert for a reward)
};

// The palettes a player can choose ("Palette" in the preference file).
enum class UiPalette : unsigned char { Standard = 0, ColourBlindSafe = 1 };

}  // namespace host
