// The on-map legend box of a theme: title, visibility and its place in control pixels.
// The theme painter sizes the box when it draws it (and places it, unless the program did);
// the hit test is strict: a point on the edge of the box counts as outside.
#pragma once

#include <QString>

namespace engine {

class Legend {
public:
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    QString Title() const { return title_; }
    void SetTitle(const QString& t) { title_ = t; }

    // Box in control pixels; Width/Height are 0 until the legend was drawn once.
    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    // Setting the place fixes it (the painter stops placing the box itself).
    void SetLeft(double v)
    {
        left_ = v;
        autoPlace_ = false;
    }
    void SetTop(double v)
    {
        top_ = v;
        autoPlace_ = false;
    }
    bool AutoPlace() const { return autoPlace_; }
    void SetAutoPlace(bool v) { autoPlace_ = v; }

    // Strictly inside: Left < x < Left + Width and Top < y < Top + Height; never for a hidden or
    // not yet drawn legend.
    bool Contains(double x, double y) const;

    // Used by the painter: the box as drawn.
    void SetBox(double left, double top, double width, double height)
    {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }

private:
    bool visible_ = true;
    bool autoPlace_ = true;
    QString title_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

} // namespace engine
