#pragma once
// Colour schemes: eleven named colours kept as NAME=value lines in a small text file (.clr),
// and how the components of a player window take them by class and Tag. The windows mark their
// components by Tag: 0 surface, 1 text box, 2 left alone, 3 title bar, 4 scroll-bar part.
// GUI thread only.

#include "vcl/core/RegularFile.h"
#include "vcl/widgets/Graphics.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class IRandomNumbers;
class TComponent;

inline constexpr int SchemeColorCount = 11;
using TSchemeColors = std::array<TColor, SchemeColorCount>;

// Positions in TSchemeColors, in the order of SchemeKeys().
enum TSchemeColor : int {
    scFace,
    scBorder,
    scButtonFace,
    scButtonFocus,
    scButtonBorder,
    scScroll,
    scThumb,
    scTitle,
    scTextFont,
    scTitleFont,
    scTextBox,
};

// "Face", "Border", ... "TextBox", in index order.
const QStringList& SchemeKeys();
// The system colours a window has when no scheme exists.
TSchemeColors DefaultSchemeColors();

// The colours of a scheme text, or nothing when a key is missing or its value is not an integer
// from 0 to 16777215 (a larger or negative value would read as a system colour).
std::optional<TSchemeColors> ParseSchemeText(const QString& text);
// The bound above which a file is no scheme.
constexpr qint64 kMaxSchemeBytes = qint64(1) << 20;
// The text of a scheme file; nothing, with the reason in refusal, when it is missing, cannot
// be read, or is no regular file of a scheme's size (a FIFO, a device, over kMaxSchemeBytes).
std::optional<QString> ReadSchemeText(const QString& path, TFileRefusal& refusal);
// ParseSchemeText of ReadSchemeText; nothing also when the file is refused.
std::optional<TSchemeColors> ReadSchemeFile(const QString& path);

// The current scheme and a named scheme list their keys in different orders.
enum class TSchemeLineOrder { Current, Named };
// NAME=value lines ended by CR LF, every value as plain RGB.
QString SchemeText(const TSchemeColors& colours, TSchemeLineOrder order);
// Replaces path atomically, so a failed write leaves the previous scheme whole. Raises
// EFCreateError naming the file and the system's reason when it cannot be written.
void WriteSchemeFile(const QString& path, const TSchemeColors& colours, TSchemeLineOrder order);

// Colours every component owned by form whose exact class name the scheme table knows, by its
// Tag. From the file when it exists, where a missing key or a value that ParseSchemeText would
// refuse reads as black; otherwise from the default colours. Raises when the file exists but
// cannot be read.
void ApplyColorScheme(TComponent* form, const QString& file);
void ApplySchemeColors(TComponent* form, const TSchemeColors& colours);

// Eleven colours drawn at random.
TSchemeColors RandomSchemeColors(IRandomNumbers& random);
// A scheme around one random base colour: faces and text lighter or darker than the base,
// borders, thumb and title darker.
TSchemeColors GuidedRandomSchemeColors(IRandomNumbers& random);
