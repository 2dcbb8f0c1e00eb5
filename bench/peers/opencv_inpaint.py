#!/usr/bin/env python3
"""Fills a hole with one of OpenCV's inpainting methods, for the fill
benchmark's comparison.  Usage: opencv_inpaint.py METHOD PICTURE MASK OUT
METHOD is telea, ns, fsr or none (load and save only, to time the rest of
the run).  The mask is white where the hole is."""
import sys

import cv2


def main():
    method, picture, mask_path, out = sys.argv[1:5]
    image = cv2.imread(picture, cv2.IMREAD_COLOR)
    mask = cv2.imread(mask_path, cv2.IMREAD_GRAYSCALE)
    mask = (mask > 127).astype("uint8") * 255
    if method == "telea":
        image = cv2.inpaint(image, mask, 3, cv2.INPAINT_TELEA)
    elif method == "ns":
        image = cv2.inpaint(image, mask, 3, cv2.INPAINT_NS)
    elif method == "fsr":
        # Here the mask marks the known pixels.
        known = 255 - mask
        filled = image.copy()
        cv2.xphoto.inpaint(image, known, filled, cv2.xphoto.INPAINT_FSR_FAST)
        image = filled
    elif method != "none":
        sys.exit("unknown method " + method)
    cv2.imwrite(out, image)


if __name__ == "__main__":
    main()
