/*
 * Shows a status bar label only while a file of the given series holds the given text, and
 * otherwise keeps it empty and hidden.
 */
#include "gui/DuplicateIndicator.h"

#include "gui/QtText.h"
#include "support/FileNames.h"
#include "texts/Cp932Texts.h"

namespace scrivette {

DuplicateIndicator::DuplicateIndicator(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("duplicateIndicator"));
    hide();
}

void DuplicateIndicator::Update(const std::optional<NameSeries>& series,
                                const std::function<std::string()>& text) {
    // The tests run left to right, so an absent series is never dereferenced.
    const std::optional<std::string> same =
        series && !series->taken.empty() ? IdenticalFile(series->taken, text()) : std::nullopt;
    if (!same) {
        clear();
        hide();
        return;
    }
    setText(FromCp932(std::string(texts::kSameContent) + ExtractFileName(*same)));
    show();
}

}  // namespace scrivette
