// A header every engine may use.
