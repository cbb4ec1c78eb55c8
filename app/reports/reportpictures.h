#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <nlohmann/json.hpp>

// The picture as PNG (default quality) encoded in Base64: standard alphabet, padded, one line.
QByteArray pictureToBase64Png(const QPixmap& picture);
// The same for an image; any thread.
QByteArray imageToBase64Png(const QImage& image);

// Appends every picture, in order, as a Base64 PNG string to data["imgs"]. A missing "imgs" is
// created by the first append and a null `data` becomes an object; no pictures, no "imgs".
void appendReportPictures(nlohmann::json& data, const QList<QPixmap>& pictures);
// The same for images; any thread.
void appendReportImages(nlohmann::json& data, const QList<QImage>& images);
