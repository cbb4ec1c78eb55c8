/*
 * Turns pictures into Base64 PNG text and appends it to the report data's "imgs" array, one string
 * per picture in order; the pixmap functions convert to QImage and reuse the image encoder.
 */
#include "reportpictures.h"

#include <QBuffer>

QByteArray imageToBase64Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

QByteArray pictureToBase64Png(const QPixmap& picture)
{
    return imageToBase64Png(picture.toImage());
}

void appendReportPictures(nlohmann::json& data, const QList<QPixmap>& pictures)
{
    for (const QPixmap& picture : pictures)
        data["imgs"].push_back(pictureToBase64Png(picture).toStdString());
}

void appendReportImages(nlohmann::json& data, const QList<QImage>& images)
{
    for (const QImage& image : images)
        data["imgs"].push_back(imageToBase64Png(image).toStdString());
}
