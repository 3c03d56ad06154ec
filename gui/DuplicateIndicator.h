#pragma once
// The status bar's indicator of a mail stored already: after an analysis it
// names the file of the proposed name's series that holds exactly the
// analysed text ("同じ内容: 980105A.TXT"), and is hidden otherwise. It only
// tells; the save commands keep their own behaviour.
#include <QLabel>
#include <functional>
#include <optional>
#include <string>

#include "analysis/NameSeries.h"

namespace scrivette {

class DuplicateIndicator : public QLabel {
    Q_OBJECT

public:
    explicit DuplicateIndicator(QWidget* parent);

    // text gives the analysed text; it is asked for only when a member of
    // the series was taken.
    void Update(const std::optional<NameSeries>& series, const std::function<std::string()>& text);
};

}  // namespace scrivette
