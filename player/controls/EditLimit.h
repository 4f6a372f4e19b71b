#pragma once
// A Windows edit's text limit on a QLineEdit: what the user types or pastes
// stops at the limit (an insertion is cut to what fits, nothing goes in when
// nothing fits), while text the program puts in with SetEditText stays whole,
// whatever its length; deleting is always allowed. QLineEdit's maxLength
// would also cut the program's text.
#include <QRegularExpression>
#include <QString>
#include <QValidator>

class QLineEdit;

class TEditLimit : public QValidator {
public:
    // Becomes the edit's validator. chars: the characters typing may enter, as
    // a character class ("0-9."); empty for any.
    TEditLimit(QLineEdit* edit, int limit, const QString& chars = {});
    State validate(QString& input, int& pos) const override;

private:
    friend void SetEditText(QLineEdit* edit, const QString& text);
    int limit_;
    QRegularExpression allowed_;
    QString known_;  // the edit's text before the change being validated
};

// The program's text for an edit, kept whole past a TEditLimit; the caret
// stands before its first character, which the edit shows.
void SetEditText(QLineEdit* edit, const QString& text);
