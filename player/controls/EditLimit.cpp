#include "controls/EditLimit.h"

#include <QLineEdit>

#include <algorithm>

TEditLimit::TEditLimit(QLineEdit* edit, int limit, const QString& chars)
    : QValidator(edit), limit_(limit), known_(edit->text()) {
    if (!chars.isEmpty()) allowed_.setPattern(QStringLiteral("^[%1]*$").arg(chars));
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { known_ = text; });
}

QValidator::State TEditLimit::validate(QString& input, int& pos) const {
    if (input == known_) return Acceptable;
    // The change is what lies between the common start and the common end.
    const qsizetype shorter = std::min(known_.size(), input.size());
    qsizetype head = 0;
    while (head < shorter && known_[head] == input[head]) ++head;
    // What follows the caret is old text; a common end beyond it is new text that ends alike.
    const qsizetype after = input.size() - std::clamp<qsizetype>(pos, 0, input.size());
    qsizetype tail = 0;
    while (tail < std::min(shorter - head, after) && known_[known_.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    QString inserted = input.mid(head, input.size() - head - tail);
    if (!allowed_.pattern().isEmpty() && !allowed_.match(inserted).hasMatch()) return Invalid;
    const qsizetype room = std::max<qsizetype>(0, limit_ - (head + tail));
    if (inserted.size() <= room) return Acceptable;
    qsizetype fits = room;
    if (fits > 0 && inserted[fits - 1].isHighSurrogate()) --fits;
    if (fits == 0) return Invalid;
    input = known_.left(head) + inserted.left(fits) + known_.right(tail);
    pos = int(head + fits);
    return Acceptable;
}

void SetEditText(QLineEdit* edit, const QString& text) {
    // The limit is a child of its edit.
    for (QObject* child : edit->children())
        if (auto* limit = dynamic_cast<TEditLimit*>(child)) limit->known_ = text;
    edit->setText(text);
    edit->setCursorPosition(0);
}
