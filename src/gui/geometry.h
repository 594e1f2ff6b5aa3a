// The graphical installer's fixed geometry: sizes and places in pixels,
// widths of text fields and lists in characters and rows.
#pragma once

namespace ztg::geo {

// Main window.
inline constexpr int kWindowX = 25;  // where the window opens
inline constexpr int kWindowY = 25;
inline constexpr int kAssignWindowWidth = 550;  // the printer assignment screen
inline constexpr int kFormSpacing = 10;         // between the widgets of the form
inline constexpr int kColumnTop = 1;            // the column of items, below the form's top
inline constexpr int kInputColumns = 30;        // the input field

// List screen.
inline constexpr int kListRows = 12;
inline constexpr int kListWidth = 600;
inline constexpr int kButtonWidth = 80;  // the buttons below the list
inline constexpr int kButtonHeight = 28;
inline constexpr int kSearchColumns = 25;

// Printer assignment screen.
inline constexpr int kPrinterRows = 10;        // rows in view
inline constexpr int kDestinationRows = 8;     // the destinations of the assign dialog
inline constexpr int kSetupColumns = 30;       // the set-up dialog's text fields
inline constexpr int kSetupFractions = 10;     // each line of the set-up dialog, across
inline constexpr int kSetupControlAt = 4;      // where its control starts
inline constexpr short kSetupTypeColumns = 2;  // the printing type's two choices

// Progress screen: the picture, and below it the bar, which grows by
// kBarStep pixels per percent.
inline constexpr int kPictureWidth = 610;
inline constexpr int kPictureHeight = 336;
inline constexpr int kBarStep = 6;
inline constexpr int kBarWidth = 100 * kBarStep;
inline constexpr int kBarHeight = 30;
inline constexpr int kBarBorder = 1;
inline constexpr int kBarMargin = 5;
inline constexpr int kBarTextX = 260;  // where the percentage's text starts
inline constexpr int kBarTextBaseline = 20;

// Dialogs.
inline constexpr int kHelpWidth = 400;  // the help text's scrolled window
inline constexpr int kHelpHeight = 200;
inline constexpr short kHelpTextMax = 32000;  // rows and columns the help text is sized to, at most
inline constexpr int kSelectedRows = 12;      // the list of selected entries
inline constexpr int kSelectedWidth = 400;

}  // namespace ztg::geo
