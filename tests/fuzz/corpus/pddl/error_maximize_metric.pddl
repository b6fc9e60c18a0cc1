(define (problem p)
(:metric maximize (total-time)))
