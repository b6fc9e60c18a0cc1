(DEFINE (domain d))
