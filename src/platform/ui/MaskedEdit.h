#pragma once

#include <QLineEdit>

namespace platform {

// An entry box with an input mask, such as "(999) 999-9999;_" for a telephone number. Its value is
// the characters typed into the mask's places, without the mask's literals or blanks: a telephone
// number is kept as its digits alone ("5551234567").
class MaskedEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString mask READ mask WRITE setMask)
    Q_PROPERTY(QString value READ value WRITE setValue USER true)

public:
    explicit MaskedEdit(QWidget* parent = nullptr);

    // The mask in the input-mask notation of QLineEdit.
    QString mask() const { return inputMask(); }
    void setMask(const QString& mask) { setInputMask(mask); }

    // The characters typed, in order; "" when nothing was typed.
    QString value() const;
    // Fills the mask's places in order with `value`'s characters (literals of the mask in it are
    // skipped), so "5551234567" shows as "(555) 123-4567".
    void setValue(const QString& value);
    // The value with only its digits.
    QString digits() const;

    // Wide enough for the whole mask filled with its widest characters, and never narrower.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The mask filled with the widest characters its places take ("(000) 000-0000").
    QString widestText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace platform
