#pragma once

class wxChoice;

// How wide a drop-down list asks to be. GTK's drop-down list measures every
// one of its entries whenever its size is asked for (to fit the widest),
// which costs a list of hundreds of entries a noticeable wait at each
// layout; a list that is as wide as its window anyway can do without.
class CChoiceSizing
{
public:
    // From now on the closed list asks only for the room of the entry it
    // shows; the open list still shows every entry whole. Call it before
    // the entries are added.
    static void SizeByShownEntry(wxChoice* choice);
};
