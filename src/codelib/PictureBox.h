#pragma once
// A drawing surface measured in inches. Text printed on it stays there until Cls: the box keeps what
// was printed and draws it again whenever it is exposed, so moving or covering it never loses the
// drawing. Text is printed at the print position (CurrentX, CurrentY), which each print moves on.
// A picture box placed in another one takes its position and size in the outer box's inches.
#include <QColor>
#include <QFrame>
#include <QString>

#include <vector>

class PictureBox : public QFrame {
    Q_OBJECT
public:
    // One piece of printed text: where it starts, in inches from the top left corner, and its colour.
    struct Run {
        float x = 0;
        float y = 0;
        QString text;
        QColor color;
    };

    PictureBox(QWidget* parent, bool border);

    // Position and size inside the containing picture box, in its inches.
    float Left() const { return mLeft; }
    float Top() const { return mTop; }
    float Width() const { return mWidth; }
    float Height() const { return mHeight; }
    void SetLeft(float inches) { Place(mLeft, inches); }
    void SetTop(float inches) { Place(mTop, inches); }
    void SetWidth(float inches) { Place(mWidth, inches); }
    void SetHeight(float inches) { Place(mHeight, inches); }

    // The drawing area inside the border, in inches.
    float ScaleWidth() const;
    float ScaleHeight() const;

    float CurrentX() const { return mCurrentX; }
    float CurrentY() const { return mCurrentY; }
    void SetForeColor(const QColor& color) { mForeColor = color; }

    // Erases the drawing; the print position goes back to the top left corner.
    void Cls();
    // Prints text at the print position in the fore colour. Each line break in it starts a new line;
    // with endLine the print position then moves to the start of the next line, otherwise it stays
    // right after the text.
    void Print(const QString& text, bool endLine = true);
    // The width of a one-line text in this box's font, in inches.
    float TextWidth(const QString& text) const;
    // The height of one printed line, in inches.
    float TextHeight() const;

    const std::vector<Run>& Runs() const { return mRuns; }
    // What was printed as text: each ended line is followed by a line feed.
    const QString& PrintedText() const { return mPrinted; }

    // Inches to this box's pixels and back.
    int Px(float inches) const;
    float Inches(int pixels) const;

signals:
    void KeyDown(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sets one of the four measures and moves the box to them.
    void Place(float& measure, float inches);
    void PrintLine(const QString& text);
    void NewLine();
    float Dpi() const;

    float mLeft = 0;
    float mTop = 0;
    float mWidth = 0;
    float mHeight = 0;
    float mCurrentX = 0;
    float mCurrentY = 0;
    QColor mForeColor;
    std::vector<Run> mRuns;
    QString mPrinted;
};
