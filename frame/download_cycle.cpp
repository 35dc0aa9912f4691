// replaced by the download cycle
