#include "CustomEvent.h"

wxDEFINE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);
