// replaced by the XML access functions
