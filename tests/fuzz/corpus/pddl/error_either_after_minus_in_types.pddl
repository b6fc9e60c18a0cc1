(define (domain d)
(:types a - (either b c)))
